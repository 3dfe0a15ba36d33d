#pragma once
#include <string>

#include "engine/Component.h"

// Development overlay: the smoothed frame time and rate. When its object carries a Text, the
// label is written there each frame.
//   {"type":"FPSDisplay"}
class FPSDisplay : public engine::Behaviour {
public:
    float deltaTime = 0;

    void Update() override;
    // "16.7 ms (60 fps)".
    std::string Label() const;
    // Font size for the current screen: its height / 50.
    static float FontSize();

    static void RegisterComponent();
};
