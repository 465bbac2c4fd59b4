// DriverModelRecord: one printer model of the model catalogue, gathered from driver INF files, as
// the keys of its model section of the driver list (Drivers.ini form); ModelRecordList: the
// catalogue's records of one build.
//
// Keys compare ignoring case and are kept in the collating order of CollateLess. Streams are the
// driver's stream types (PCL, PS, ...) in the order met; the INF paths keep the language
// preference: once a path holding the current language's mark ("%LANG%" resolved, upper case) is
// recorded for a stream and platform, later INF files do not replace it. One thread at a time.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/CStdStr.h"
#include "core/IniSection.h"
#include "core/PathObject.h"

class DriverModelRecord {
  public:
    DriverModelRecord(const CStdStr& model, const CStdStr& manufacturer)
        : model_(model), manufacturer_(manufacturer) {}

    const CStdStr& GetModelName() const { return model_; }
    const CStdStr& GetManufacturer() const { return manufacturer_; }
    const NameValueMap& GetKeys() const { return keys_; }

    // The key's value; empty when the key is absent.
    CStdStr GetValue(const CStdStr& key) const;
    // Inserts the key or replaces its value.
    void SetValue(const CStdStr& key, const CStdStr& value);
    // Sets key[.Q1][.Q2] (each part only when not empty) to value; Q1 and value upper-cased.
    void SetQualifiedValue(const CStdStr& key, CStdStr value, CStdStr qualifier1,
                           const CStdStr& qualifier2);
    // Appends the stream type to "Streams" unless it is one of its comma-separated items already
    // ("PCL" is not taken for "PCLXL").
    void AddStream(const CStdStr& type);
    // Sets <type>InfPath.<os> to the full path of inf unless its value already holds the current
    // language's mark.
    void SetInfPath(const CStdStr& type, const CStdStr& os, const PathObject& inf);
    // Sets "DefaultDriver" when exactly one key holds "Name" after its first character: to the
    // text before "Name", upper-cased ("PCL" for every PCL stream); otherwise leaves it.
    void Finish();
    // A new section named after the model holding the keys in key order.
    std::unique_ptr<IniSection> MakeSection() const;

    // The current language's mark: "%LANG%" resolved through the language messages, upper-cased.
    static CStdStr LanguageMark();

  private:
    NameValueMap keys_;
    CStdStr model_;
    CStdStr manufacturer_;
};

class ModelRecordList {
  public:
    // The first record of the model (ignoring case) and, when manufacturer is not empty, of that
    // manufacturer (ignoring case); null when none.
    DriverModelRecord* Find(const CStdStr& model, const CStdStr& manufacturer) const;
    // Appends a new record and returns it; the list owns it.
    DriverModelRecord& Append(const CStdStr& model, const CStdStr& manufacturer);

    const std::vector<std::unique_ptr<DriverModelRecord>>& GetRecords() const { return records_; }

    // The text lowered as CompareIgnoreCase compares it (A-Z only), for keys of lookups that
    // ignore case.
    static std::string LowerKey(const CStdStr& text);

  private:
    std::vector<std::unique_ptr<DriverModelRecord>> records_;
    // The records of each model name (lowered), in list order.
    std::unordered_map<std::string, std::vector<DriverModelRecord*>> byModel_;
};
