#pragma once
// Application services: frame rate, quit, links, product name, platform.
#include <functional>
#include <string>

namespace eng {

enum class RuntimePlatform { LinuxPlayer, Android, IPhonePlayer, Headless };

class Application {
public:
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }

    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Accepts only http, https and market links. The link is handed as one argument to the
    // system opener (never through a shell); the desktop's opener has no store app, so it
    // refuses market links. Returns false for a refused link.
    bool OpenURL(const std::string& url);
    static bool IsAllowedUrl(const std::string& url);
    // Tests and headless runs replace the opener; by default it runs xdg-open.
    void setUrlOpener(std::function<bool(const std::string&)> opener) { opener_ = std::move(opener); }
    const std::string& lastOpenedUrl() const { return lastUrl_; }

    std::string productName = "Stairhop";
    RuntimePlatform platform = RuntimePlatform::Headless;

private:
    int targetFrameRate_ = 60;
    bool quitRequested_ = false;
    std::string lastUrl_;
    std::function<bool(const std::string&)> opener_;
};

}  // namespace eng
