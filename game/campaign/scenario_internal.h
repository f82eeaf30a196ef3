// Helpers shared by the parts of the scenario reader.
#pragma once

#include "engine/data_container.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace scenario {

// Thrown inside a load when the file cannot fit the tables; the load refuses the file.
struct Refused {
    std::string Reason;
};

[[noreturn]] inline void Refuse(std::string reason) {
    throw Refused{std::move(reason)};
}

struct SectionInfo {
    bool Present = false;
    uint32_t RecordSize = 0;
    uint32_t Count = 0;
};

// The entry's stored record size and record count; refuses the file when the entry holds fewer whole
// records than its directory says.
SectionInfo Section(TDatFile& file, std::string_view name);

// Reads the texts of one kind: wide from the "Wide" twin in wide mode, else 8-bit texts widened.
class TextSource {
public:
    TextSource(TDatFile& file, bool wide) : file_(file), wide_(wide) {}
    std::u16string Next(std::string_view plainSection);
    bool Has(std::string_view plainSection) { return file_.SelectEntry(plainSection); }

private:
    TDatFile& file_;
    bool wide_;
};

// Steps of LoadScenarioMap, in their order.
void ReadHeaderTexts(TDatFile& file, bool& wide);
void ReadRecordTexts(TDatFile& file, bool wide);
void ReadNpcPersonages(TDatFile& file);
void NormaliseScenario();

} // namespace scenario
