// IpcPacket: the one record of the shared-memory progress channel.
//
// 520 bytes, little-endian, the fields back to back: kind (signed 32 bits) at 0, a narrow text in
// the ANSI code page of at most 511 bytes and its NUL at 4, value (signed 32 bits) at 516.
// Front ends of other programs read and write the block, so the layout and the kinds are fixed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/CStdStr.h"

// The record's kinds. Each is sent for one operation of the progress sink (GuiEngineTransfer);
// the front end at the other end of the channel acts on it.
enum IpcPacketKind : int {
    kPacketSetProgressRange = 0,  // SetProgressRange: no text; value the size of the whole job
    kPacketStartSubProgress = 1,  // StartSubProgress: no text; value the size of the share
    kPacketAdvanceProgress = 2,   // AdvanceProgress: no text; value the steps done
    kPacketSetStatusText = 3,     // SetStatusText: the status text and its value
    kPacketShowMessage = 4,       // ShowMessage: title, "\n", message; value -1
    kPacketRunLater = 5,          // SendPacket: a command line to run later; value -1
};

struct IpcPacket {
    int32_t kind = 0;
    char text[512] = {};
    int32_t value = 0;

    // The longest text a record carries.
    static constexpr size_t kMaxText = 511;

    // Writes a record into the block (at least sizeof(IpcPacket) bytes): kind, the text's bytes
    // up to its first NUL, at most kMaxText of them, then a NUL, and value. A longer text is cut
    // before the first character of the code page (the text's) that does not fit whole, so the
    // receiver never gets half a character.
    static void Write(void* block, int kind, const CStdStr& text, int value, uint32_t codePage);
    // Reads a record that another process may have written: the text ends at its first NUL or
    // at the end of its field. False (outputs untouched) when fewer than sizeof(IpcPacket) bytes
    // are given.
    static bool Read(const void* block, size_t size, int* kind, CStdStr* text, int* value);
};

static_assert(sizeof(IpcPacket) == 520, "the record's layout is shared with other programs");
static_assert(offsetof(IpcPacket, text) == 4 && offsetof(IpcPacket, value) == 516);
