#pragma once
#include <iosfwd>
#include <string>

namespace cli {

struct ProfileOptions {
    std::string profileDir;  // empty: the player's own profile
    std::string action;      // show, set, reset
    bool json = false;
    bool yes = false;
    std::string key, value;
};

// Shows, sets or clears the stored preferences of a profile.
int RunProfile(const ProfileOptions& options, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace cli
