#pragma once
#include <functional>
#include <utility>

#include <glm/glm.hpp>

namespace eng {

// Input as the game sees it in one frame. A backend or a test script queues what happened
// (Press*, ...) before World::Step; the step publishes it as "this frame" and clears it
// afterwards, so a press is seen in exactly one frame.
class Input {
public:
    // Queued for the next frame.
    enum class Press { Pointer, Left, Right, Back };
    // Told of every press as it is queued: the one door all input comes through, where a
    // recorder listens.
    void SetPressObserver(std::function<void(Press, glm::vec2)> observer) { observer_ = std::move(observer); }

    void PressPointer(glm::vec2 screenPos) {
        next_.pointerDown = true;
        next_.pointerPos = screenPos;
        Tell(Press::Pointer, screenPos);
    }
    void PressLeft() { next_.left = true, Tell(Press::Left, {}); }
    void PressRight() { next_.right = true, Tell(Press::Right, {}); }
    void PressBack() { next_.back = true, Tell(Press::Back, {}); }
    void SetScreenSize(int width, int height) { width_ = width; height_ = height; }

    // This frame.
    bool GetPointerDown() const { return cur_.pointerDown; }
    glm::vec2 pointerPosition() const { return cur_.pointerPos; }
    bool GetLeftArrowDown() const { return cur_.left; }
    bool GetRightArrowDown() const { return cur_.right; }
    bool GetBackDown() const { return cur_.back; }
    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }

    void BeginFrame() { cur_ = next_; next_ = {}; }
    void EndFrame() { cur_ = {}; }

private:
    void Tell(Press press, glm::vec2 at) {
        if (observer_) observer_(press, at);
    }

    std::function<void(Press, glm::vec2)> observer_;
    struct State {
        bool pointerDown = false;
        glm::vec2 pointerPos{0.f};
        bool left = false, right = false, back = false;
    };
    State next_, cur_;
    int width_ = 1080, height_ = 1920;
};

}  // namespace eng
