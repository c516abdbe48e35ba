#include "platform/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <thread>

#include "platform/Log.h"

extern char** environ;

namespace eng {

bool Application::IsAllowedUrl(const std::string& url) {
    if (url.empty() || url.size() > 2048) return false;
    // Printable ASCII only: no spaces, quotes or control characters reach the opener.
    if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c >= 0x7f || c == '"'; }))
        return false;
    std::string lower = url.substr(0, 9);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* scheme : {"http://", "https://", "market://"}) {
        const std::string s(scheme);
        if (lower.compare(0, s.size(), s) == 0 && url.size() > s.size()) return true;
    }
    return false;
}

bool Application::OpenURL(const std::string& url) {
    if (!IsAllowedUrl(url)) {
        Log::Warning("refused to open link: " + url);
        return false;
    }
    lastUrl_ = url;
    if (opener_) return opener_(url);
    // A desktop has no store app: its opener would take a store-app link and show nothing.
    std::string scheme = url.substr(0, 9);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    if (scheme == "market://") {
        Log::Warning("no store app here to open: " + url);
        return false;
    }
#ifdef __EMSCRIPTEN__
    // A page has no program to start; its host hands in an opener (a new browser tab).
    Log::Warning("no link opener available for: " + url);
    return false;
#else
    // The link is one argument of the opener's argument vector; no shell is involved.
    char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        Log::Warning("no link opener available for: " + url);
        return false;
    }
    // The opener is reaped when it ends, beside the frame: waiting on it here would stall
    // the game for as long as a browser takes to start, and not waiting leaves a zombie
    // per click until the game exits.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
#endif
}

}  // namespace eng
