/*
 * Links textures with the device copies made for them. The texture's list owns a copy, while the
 * set keeps a plain pointer to it, and the copy's own set_ and texture_ let either side find the
 * other when it goes.
 */
#include "platform/core/device_texture.h"

#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/texture.h"

namespace engine {

DeviceTexture::~DeviceTexture() {
    if (set_) set_->members_.erase(this);
}

DeviceTextureSet::~DeviceTextureSet() {
    clear();
}

void DeviceTextureSet::clear() {
    // Taken out of the set first, so the copies' destructors leave it alone while it is walked.
    std::unordered_set<DeviceTexture*> members;
    members.swap(members_);
    for (DeviceTexture* device : members) {
        device->set_ = nullptr;
        // Goes through the texture because its list owns the copy.
        device->texture_->dropDevice(device);
    }
}

std::size_t DeviceTextureSet::bytes() const {
    std::size_t total = 0;
    for (const DeviceTexture* device : members_) total += device->bytes();
    return total;
}

DeviceTexture* DeviceTextureSet::findAny(const Texture& texture) const {
    for (const std::unique_ptr<DeviceTexture>& device : texture.devices_) {
        if (device->set_ == this) return device.get();
    }
    return nullptr;
}

DeviceTexture* DeviceTextureSet::addAny(const Texture& texture, std::unique_ptr<DeviceTexture> device) {
    if (!device) {
        log::warn("texture \"%s\": no device texture to add", texture.name().c_str());
        return nullptr;
    }
    // Keeps one copy per set on a texture; findAny stops at the first match, so an old copy left
    // in the list would hide the new one.
    if (DeviceTexture* old = findAny(texture)) texture.dropDevice(old);
    device->set_ = this;
    device->texture_ = &texture;
    members_.insert(device.get());
    texture.devices_.push_back(std::move(device));
    // The pointer was moved into the list, so it is read back from there.
    return texture.devices_.back().get();
}

}  // namespace engine
