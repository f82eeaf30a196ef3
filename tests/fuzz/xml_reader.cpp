// Fuzz target of the XML reader: any text gives a tree, walked whole; start positions inside the text
// and attribute parts alone are scanned too.
#include "engine/xml_reader.h"
#include "tests/fuzz/fuzz_support.h"

#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InstallHalt();
    try {
        std::string_view text(reinterpret_cast<const char*>(data), size);
        auto root = TXML::Parse(text, 1);
        std::vector<const TXML*> pending{root.get()};
        while (!pending.empty()) {
            const TXML* node = pending.back();
            pending.pop_back();
            node->HasParam("id");
            node->FindChildByParam(node->Tag, "id", false, "a");
            if (node->Attributes)
                node->Attributes->Find("id");
            for (const auto& child : node->Children)
                pending.push_back(child.get());
        }
        if (size > 2)
            TXML::Parse(text, static_cast<int32_t>(data[0] % size) + 1);
        TXMLParams params(text);
        params.Get(params.Count() - 1);
    } catch (const fuzz::Halted&) {
    }
    return 0;
}
