// Fuzz target of the top-score file: any container bytes read into the table or are refused; the table
// is written back, and the copy reads back to the same table.
#include "game/menus/top_scores.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InstallHalt();
    try {
        ClearTopScores();
        std::string path = fuzz::WriteScratch("topscore", data, size);
        if (!ReadTopScores(path))
            return 0;
        for (const TTopScoreRow& row : TopScores)
            if (row.Icons.size() != row.Main.IconCount && row.Main.IconCount != 0)
                std::abort(); // a read row's list has the record's length
        std::string copy = fuzz::ScratchPath("topscore-copy");
        if (!WriteTopScores(copy))
            std::abort();
        auto before = TopScores;
        ClearTopScores();
        if (!ReadTopScores(copy))
            std::abort();
        for (size_t i = 0; i < TopScores.size(); ++i)
            if (std::memcmp(&TopScores[i].Main, &before[i].Main, sizeof(TopScoresMain)) != 0 ||
                TopScores[i].Icons != before[i].Icons)
                std::abort();
    } catch (const fuzz::Halted&) {
    }
    return 0;
}
