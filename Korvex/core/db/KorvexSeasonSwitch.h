#pragma once
// Another season opened in place of the open one, which stays open until
// the other has opened.

#include <functional>
#include <string>

// Opens the season as GKorvexSeasonDBClient::OpenSeason does while the
// season open now stays open: once the other season has opened,
// beforeSwitch runs with the open one still in place (the open match closes
// into its own season), then the other season takes its place. 0 after
// telling the user why the season cannot be opened (as OpenSeason tells
// it); the season open before is then still open, untouched. With create,
// a season the user asked for by name is made, as CreateSeason makes it.
[[nodiscard]] int KorvexSwitchSeason(const std::string& season, const std::function<void()>& beforeSwitch,
                                     bool create = false);
