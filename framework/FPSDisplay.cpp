/*
 * Smooths the unscaled frame time in Update and writes it, with the rate derived from it, into the
 * Text on the same object.
 */
#include "framework/FPSDisplay.h"

#include "engine/Format.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Instantiate.h"
#include "engine/Time.h"
#include "engine/ui/Text.h"

void FPSDisplay::RegisterComponent() {
    engine::ComponentRegistry::Register("FPSDisplay", [](engine::GameObject& o, const nlohmann::json&) {
        if (!o.GetComponent<FPSDisplay>()) o.AddComponent<FPSDisplay>();
    });
}

void FPSDisplay::Update() {
    // Moves the average a tenth of the way to the newest frame time: starting from 0, frames of 20
    // ms give 2 ms, then 3.8 ms, so the rate reads too high at first.
    deltaTime += (engine::Time::unscaledDeltaTime() - deltaTime) * 0.1f;
    if (auto* text = gameObject()->GetComponent<engine::Text>()) text->SetText(Label());
}

std::string FPSDisplay::Label() const {
    const double ms = deltaTime * 1000.0;
    const double fps = deltaTime > 0 ? 1.0 / deltaTime : 0.0;
    return engine::FormatFixed(ms, 1) + " ms (" + engine::FormatFixed(fps, 0) + " fps)";
}

float FPSDisplay::FontSize() { return engine::Input::screenSize().y / 50.0f; }
