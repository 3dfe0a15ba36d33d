/*
 * Keeps an image's sprite and path in step: setting by path also ends in SetSprite, which takes
 * the path from the sprite itself.
 */
#include "engine/ui/Image.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace engine {

void Image::SetSprite(const Sprite* sprite) {
    sprite_ = sprite;
    spritePath_ = sprite ? sprite->path : std::string();
}

void Image::SetSpritePath(std::string_view path) {
    const Sprite* s = path.empty() ? nullptr : Resources::LoadSprite(path);
    if (!path.empty() && !s) {
        std::string where = gameObject() ? " on " + gameObject()->transform()->Path() : std::string();
        Log::Warning("Image" + where + ": no sprite " + std::string(path));
    }
    // After a failed load this empties spritePath_ too, so the path asked for remains only in the
    // log.
    SetSprite(s);
}

void Image::SetFillAmount(float amount) { fillAmount_ = Clamp01(amount); }

}  // namespace engine
