#pragma once
// The library's registering singleton: no search and no creation; the first object created
// registers itself (kept across scene loads when it is a root object and
// m_DontDestroyOnLoad is set), later ones destroy themselves at once.
#include "library/TypeName.h"
#include "platform/World.h"

namespace VexorLab {

template <class T>
class SingletonDontDestroy : public eng::Behaviour {
public:
    bool m_DontDestroyOnLoad = true;

    static T* Instance() { return State().ref.get(); }

protected:
    virtual void OnSingletonAwake() {}

    void Awake() final {
        auto& s = State();
        if (!s.ref) {
            s.Set(static_cast<T*>(this));
            if (!transform()->parent() && m_DontDestroyOnLoad) world().DontDestroyOnLoad(gameObject());
            OnSingletonAwake();
        } else if (s.ref.get() != static_cast<T*>(this)) {
            world().DestroyImmediate(gameObject());
        }
    }
    void OnDestroy() final {
        if (State().ref.get() == static_cast<T*>(this)) State().Clear();
    }

private:
    static lib::SingletonSlot<T>& State() { return eng::World::Current().Statics<lib::SingletonSlot<T>>(); }
};

}  // namespace VexorLab
