#include "game/campaign/campaign_seams.h"

namespace {

int32_t NoCount() {
    return 0;
}
uint8_t* NoRecord(int32_t) {
    return nullptr;
}
void NoName(int32_t, std::u16string_view) {}
int32_t NoBonus(std::string_view) {
    return 0;
}
// Without the content database's code page: bytes below 128 map to themselves, others to '?'.
std::u16string PlainToWide(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char c : text)
        out.push_back(static_cast<unsigned char>(c) < 128 ? static_cast<char16_t>(c) : u'?');
    return out;
}
std::string PlainFromWide(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text)
        out.push_back(c < 128 ? static_cast<char>(c) : '?');
    return out;
}

void NoResize(const TMapSceneObjectCounts&) {}
std::string NoTextFile(std::string_view) {
    return {};
}
void NoLog() {}
bool NotRunning() {
    return false;
}
void NoBox(std::string_view, std::string_view) {}

constexpr TCampaignContent DefaultContent{NoCount, NoCount,     NoRecord,     NoName,
                                          NoBonus, PlainToWide, PlainFromWide};
constexpr TCampaignView DefaultView{NoResize, NoTextFile, NoLog, NotRunning, NoBox};

} // namespace

TCampaignContent CampaignContent = DefaultContent;
TCampaignView CampaignView = DefaultView;

void ResetCampaignSeams() {
    CampaignContent = DefaultContent;
    CampaignView = DefaultView;
}
