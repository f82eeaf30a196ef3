// Fuzz target of the data-container reader: any bytes open or are refused; every entry is read as
// records at its own and other sizes, as lines, strings and wide texts, and the container is written back
// and opened again.
#include "engine/data_container.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>
#include <vector>

namespace {

void ReadEverything(TDatFile& f) {
    std::vector<std::string> names;
    for (const TDatEntry& e : f.Directory)
        names.push_back(e.Name.Str());
    std::vector<uint8_t> buffer(4096);
    for (const std::string& name : names) {
        f.ReadRecords(name, buffer.data(), 0, 8, 512);
        f.ReadRecords(name, buffer.data(), 3, 16, 256);
        f.ReadRecords(name, buffer.data(), 0, 4096, 1);
        f.ReadLine(name);
        f.ReadString(name);
        f.ReadWide(name);
        f.ReadLine(name);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InstallHalt();
    try {
        std::string path = fuzz::WriteScratch("container", data, size);
        TDatFile f;
        f.Init();
        if (!f.Open(path))
            return 0;
        ReadEverything(f);
        f.WriteLine("Extra", "line");
        std::string copy = fuzz::ScratchPath("container-copy");
        if (!f.Close(0x31, copy))
            std::abort();
        f.Done();
        TDatFile back;
        back.Init();
        if (!back.Open(copy))
            std::abort(); // a written container with an entry always opens
        ReadEverything(back);
        back.Done();
    } catch (const fuzz::Halted&) {
    }
    return 0;
}
