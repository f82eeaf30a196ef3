// The guarded block of the computer armies' decisions: range checks inside a decision throw
// CampaignAIError (or another std::exception), the routine catches it at its boundary, reports it and
// counts the decision as no action. In windowed mode the report is a "Main AI Error" box, shown once per
// text (routine and the armies or buildings named); every fault also goes to standard error.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

struct CampaignAIError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The GUI processor's windowed flag and the mouse cursor, as the reports use them. Defaults: not
// windowed, no cursor.
struct TCampaignAIReport {
    bool (*Windowed)();
    void (*ShowCursor)(bool shown);
};
extern TCampaignAIReport CampaignAIReport;

// Reports a caught fault: text is the routine's name, ", " and the subjects (for example
// "AI_Army_Active, #3 Raiders"); what is the fault's own message (standard error only).
void ReportCampaignAIFault(const std::string& text, std::string_view what);

// Runs body; on a fault reports routine + ", " + subject() and returns onFault. subject() is only built
// when a fault is reported.
template <class R, class Subject, class Body>
R GuardCampaignAI(std::string_view routine, R onFault, Subject&& subject, Body&& body) {
    try {
        return std::forward<Body>(body)();
    } catch (const std::exception& fault) {
        std::string text(routine);
        text += ", ";
        try {
            text += subject();
        } catch (const std::exception&) {
            text += "?";
        }
        ReportCampaignAIFault(text, fault.what());
        return onFault;
    }
}

// The defaults back and the shown texts forgotten.
void ResetCampaignAIGuard();
