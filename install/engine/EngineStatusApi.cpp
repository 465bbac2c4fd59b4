// The exports of script validation, component status and the model queries (EngineApi.h).
#include <cstring>
#include <cwchar>
#include <memory>
#include <type_traits>

#include "core/StringConv.h"
#include "engine/Engine.h"
#include "engine/EngineApi.h"
#include "engine/EngineQueries.h"

namespace {

// Status codes of the buffer exports.
constexpr int kBufferTooSmall = 4;
// Both answers come with the reason copied out. The too-small code replaces them, so a caller that
// gets it learns nothing about the component and has to ask again with a larger buffer.
constexpr int kInstallable = 3;
constexpr int kNotInstallable = 2;

// The text in the export's character type: the narrow text itself, or its wide form.
struct NarrowText {
    explicit NarrowText(const CStdStr& text) : text_(text) {}
    size_t Length() const { return text_.size(); }
    // Copies the terminating NUL along with the text, hence the + 1. The buffer must have passed
    // Fits first, because no size is checked here.
    void CopyTo(char* buffer) const { std::memcpy(buffer, text_.c_str(), text_.size() + 1); }

  private:
    CStdStr text_;
};

struct WideText {
    explicit WideText(const CStdStr& text) : wide_(ToWide(text)) {}
    // Counts wchar_t units, not bytes, so it compares directly with the size given to the wide
    // exports. A null conversion result counts as empty text.
    size_t Length() const { return wide_ ? std::wcslen(wide_.get()) : 0; }
    void CopyTo(wchar_t* buffer) const {
        const size_t length = Length();
        if (length > 0) {
            std::wmemcpy(buffer, wide_.get(), length);
        }
        // Written outside the condition so that empty text, or a null wide_, still leaves a
        // terminated string.
        buffer[length] = L'\0';
    }

  private:
    std::unique_ptr<wchar_t[]> wide_;
};

template <class Char>
using TextOf = std::conditional_t<std::is_same_v<Char, char>, NarrowText, WideText>;

// True when the text is shorter than size (room for its NUL); a null buffer holds nothing.
template <class Text>
bool Fits(const Text& text, const void* buffer, unsigned size) {
    // The comparison is strict to keep one place for the NUL: three characters fit a size of 4 but
    // not of 3, and size 0 refuses even empty text.
    return buffer != nullptr && text.Length() < size;
}

// Char is deduced from the buffer pointer and selects NarrowText or WideText, so both exports
// share one body and differ only in how length is counted.
template <class Char>
int ComponentStatus(const CStdStr& component, Char* reason, unsigned size) {
    Engine engine("", "", "");
    const int status = engine.IsComponentInstallable(component) ? kInstallable : kNotInstallable;
    // Read after the query, which clears the reason and then sets it on some of its failure paths.
    const TextOf<Char> text(engine.GetReason());
    if (!Fits(text, reason, size)) {
        return kBufferTooSmall;
    }
    text.CopyTo(reason);
    return status;
}

template <class Char>
int AvailableModels(const CStdStr& infFolder, Char* buffer, unsigned size) {
    CStdStr models;
    const int status = EngineQueries::GetAvailableModels(infFolder, models);
    const TextOf<Char> text(models);
    if (!Fits(text, buffer, size)) {
        return kBufferTooSmall;
    }
    text.CopyTo(buffer);
    return status;
}

template <class Char>
int ModelInfo(const CStdStr& model, int osKind, int* nwLevel, Char* streams, unsigned streamsSize,
              Char* infFolder, unsigned infFolderSize) {
    CStdStr streamText;
    CStdStr folderText;
    const int status = EngineQueries::GetModelInfo(model, osKind, nwLevel, streamText, folderText);
    const TextOf<Char> streamsOut(streamText);
    const TextOf<Char> folderOut(folderText);
    // Both texts are checked before either is copied, so when one does not fit, both buffers stay
    // as they were. The query has already run by then with nwLevel, which this check does not
    // cover.
    if (!Fits(streamsOut, streams, streamsSize) || !Fits(folderOut, infFolder, infFolderSize)) {
        return kBufferTooSmall;
    }
    streamsOut.CopyTo(streams);
    folderOut.CopyTo(infFolder);
    return status;
}

}  // namespace

bool ValidateScriptA(const char* scriptPath) {
    return Engine::IsScriptValid(FromNarrow(scriptPath), false);
}

bool ValidateScriptW(const wchar_t* scriptPath) {
    return Engine::IsScriptValid(FromWide(scriptPath), false);
}

int GetComponentStatusA(const char* component, char* reason, unsigned size) {
    return ComponentStatus(FromNarrow(component), reason, size);
}

int GetComponentStatusW(const wchar_t* component, wchar_t* reason, unsigned size) {
    return ComponentStatus(FromWide(component), reason, size);
}

int GetAvailableModelsA(const char* infFolder, char* buffer, unsigned size) {
    return AvailableModels(FromNarrow(infFolder), buffer, size);
}

int GetAvailableModelsW(const wchar_t* infFolder, wchar_t* buffer, unsigned size) {
    return AvailableModels(FromWide(infFolder), buffer, size);
}

int GetModelInfoA(const char* model, int osKind, int* nwLevel, char* streams, unsigned streamsSize,
                  char* infFolder, unsigned infFolderSize) {
    return ModelInfo(FromNarrow(model), osKind, nwLevel, streams, streamsSize, infFolder,
                     infFolderSize);
}

int GetModelInfoW(const wchar_t* model, int osKind, int* nwLevel, wchar_t* streams,
                  unsigned streamsSize, wchar_t* infFolder, unsigned infFolderSize) {
    return ModelInfo(FromWide(model), osKind, nwLevel, streams, streamsSize, infFolder,
                     infFolderSize);
}
