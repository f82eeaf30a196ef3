// Fuzz target of the packed-file reader: any bytes load, read line by line and in pieces, and whatever
// loads survives a packed write and read back unchanged.
#include "engine/packed_file.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InstallHalt();
    try {
        std::string path = fuzz::WriteScratch("packed", data, size);
        TZipFile f;
        f.Init();
        f.Open(path, 0);
        std::string content(reinterpret_cast<const char*>(f.Data()), static_cast<size_t>(f.Size()));
        std::string line;
        while (!f.Eof())
            f.ReadLine(line);
        char piece[64];
        f.Read(piece, sizeof(piece), size > 0 ? data[0] : 0);
        f.BlockSize = size > 1 ? data[1] % 3 : 0;
        std::string copy = fuzz::ScratchPath("packed-copy");
        if (!f.Close(0x41, copy))
            std::abort();
        TZipFile back;
        back.Init();
        back.Open(copy, 0);
        if (back.Size() != static_cast<int32_t>(content.size()) ||
            (back.Size() > 0 && std::memcmp(back.Data(), content.data(), content.size()) != 0))
            std::abort();
        back.Close(CloseNoWrite);
    } catch (const fuzz::Halted&) {
    }
    return 0;
}
