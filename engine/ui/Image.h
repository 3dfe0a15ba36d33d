#pragma once
#include <string>
#include <string_view>

#include "engine/Enum.h"
#include "engine/ui/Graphic.h"

namespace engine {

struct Sprite;

// A sprite (or a plain coloured rectangle when it has none), optionally filled only in part.
class Image : public Graphic {
public:
    // How a fill amount below 1 cuts the image.
    enum class FillMethod { None, Horizontal, Vertical, Radial360 };
    // Where the fill starts. Horizontal: Left 0, Right 1. Vertical: Bottom 0, Top 1.
    // Radial360: Bottom 0, Right 1, Top 2, Left 3.
    static constexpr int kOriginLeft = 0, kOriginRight = 1, kOriginBottom = 0, kOriginTop = 1;

    Image() : Graphic(true) {}

    // The resolved sprite, or nullptr (a plain rectangle).
    const Sprite* sprite() const { return sprite_; }
    void SetSprite(const Sprite* sprite);
    // The sprite's resource path, "Atlas/<pack>/<name>", or "" for none.
    const std::string& spritePath() const { return spritePath_; }
    // Loads by path; a path that resolves to nothing leaves no sprite and logs a warning.
    void SetSpritePath(std::string_view path);

    // 0 … 1, clamped; only drawn when the fill method is not None.
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod method) { fillMethod_ = method; }
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int origin) { fillOrigin_ = origin; }
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool value) { fillClockwise_ = value; }
    // Fit the sprite inside the rectangle keeping its proportions.
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool value) { preserveAspect_ = value; }

protected:
    // Drawn, not stepped (a subclass with a Start or an Update answers true).
    bool Steps() const override { return false; }

private:
    const Sprite* sprite_ = nullptr;
    std::string spritePath_;
    float fillAmount_ = 1;
    FillMethod fillMethod_ = FillMethod::None;
    int fillOrigin_ = 0;
    bool fillClockwise_ = true;
    bool preserveAspect_ = false;
};

}  // namespace engine

FW_ENUM_NAMES(engine::Image::FillMethod, {engine::Image::FillMethod::None, "None"},
              {engine::Image::FillMethod::Horizontal, "Horizontal"},
              {engine::Image::FillMethod::Vertical, "Vertical"},
              {engine::Image::FillMethod::Radial360, "Radial360"});
