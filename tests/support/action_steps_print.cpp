// Step lists printed for the battle tests.
#include "tests/support/action_steps_print.h"

#include <sstream>

namespace {

// Appends only the parts of the change that are not zero. A plus sign is added by hand and a minus
// comes with the number, so a Hits delta of -3 prints as " Hits-3" and a health delta of 5 as "
// health+5".
void Deltas(std::ostringstream& out, const TUnitChange& c) {
    static const char* const names[8] = {"Hits", "Init", "Blow", "Shot", "Magic", "Def", "Prot", "Will"};
    for (int32_t k = 0; k < 8; ++k)
        if (c.ParamDelta[k] != 0)
            out << ' ' << names[k] << (c.ParamDelta[k] > 0 ? "+" : "") << c.ParamDelta[k];
    if (c.HealthDelta != 0)
        out << " health" << (c.HealthDelta > 0 ? "+" : "") << c.HealthDelta;
    if (c.ManaDelta != 0)
        out << " mana" << (c.ManaDelta > 0 ? "+" : "") << c.ManaDelta;
    if (c.PutOut != 0)
        out << " out";
    for (int32_t k = 0; k < 5; ++k)
        if (c.EffectBefore[k] != 0)
            out << " marked:" << c.EffectBefore[k];
}

} // namespace

std::string FormatStep(const TActionStep& s) {
    std::ostringstream out;
    out << "kind " << int(s.Kind) << " unit " << s.Side << '/' << s.Slot;
    // A side of 0 stands for no other unit, so the part is left out.
    if (s.OtherSide != 0)
        out << " other " << s.OtherSide << '/' << s.OtherSlot;
    out << " seq " << s.Sequence;
    if (s.SubKind != 0)
        out << " sub " << int(s.SubKind);
    if (s.MoveByte != 0)
        out << " move " << int(s.MoveByte);
    Deltas(out, s.Change);
    return out.str();
}

std::string FormatSteps(const TActionList& list) {
    std::ostringstream out;
    if (list.empty())
        out << "  (no steps)\n";
    for (size_t i = 0; i < list.size(); ++i)
        out << "  " << i << ": " << FormatStep(list[i]) << '\n';
    return out.str();
}

void PrintTo(const TActionStep& step, std::ostream* os) {
    *os << FormatStep(step);
}

::testing::AssertionResult StepsAre(const TActionList& list, const std::vector<TExpectedStep>& expected) {
    // The sizes are compared first and same guards the loop, so expected[i] is never read past its
    // end. The loop stops at the first step that differs.
    bool same = list.size() == expected.size();
    for (size_t i = 0; same && i < list.size(); ++i) {
        const TActionStep& s = list[i];
        const TExpectedStep& e = expected[i];
        same = s.Kind == e.Kind && s.Side == e.Side && s.Slot == e.Slot && s.Sequence == e.Sequence &&
               s.SubKind == e.SubKind;
    }
    if (same)
        return ::testing::AssertionSuccess();
    std::ostringstream want;
    for (size_t i = 0; i < expected.size(); ++i) {
        const TExpectedStep& e = expected[i];
        // The int casts matter: a uint8_t would be written to the stream as a character.
        want << "  " << i << ": kind " << int(e.Kind) << " unit " << e.Side << '/' << e.Slot << " seq "
             << e.Sequence;
        if (e.SubKind != 0)
            want << " sub " << int(e.SubKind);
        want << '\n';
    }
    // The actual list also shows the other unit, the move byte and the change. These were not
    // compared, so a difference there is not the cause of the failure.
    return ::testing::AssertionFailure() << "steps differ\nexpected:\n"
                                         << want.str() << "actual:\n"
                                         << FormatSteps(list);
}
