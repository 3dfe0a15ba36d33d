#pragma once

namespace engine {

// Registers the interface widgets with the template component registry: Canvas, RectTransform,
// Image, Text, Text3D, Button and CanvasGroup. Safe to call more than once.
void RegisterUiComponents();

}  // namespace engine
