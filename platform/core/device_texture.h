// Device textures: what a drawing backend keeps of a Texture on its device - an SDL_Texture, a WebGL
// texture - so that each picture is uploaded once and not on every draw.
//
// A canvas defines its own kind (a class derived from DeviceTexture that holds and frees its device
// objects) and owns a DeviceTextures<ThatKind>, through which it makes them and finds them again:
//
//   struct Upload : engine::DeviceTexture {
//       ~Upload() override { ... free the device's copy ... }
//       std::size_t bytes() const override { ... what it holds ... }
//       ...
//   };
//   engine::DeviceTextures<Upload> uploads_;            // a member of the canvas
//
//   Upload* u = uploads_.find(texture);                 // this canvas's copy of the texture, or null
//   if (!u) u = uploads_.add(texture, std::make_unique<Upload>(...));
//
// Ownership. The Texture holds each of its device textures (they go with it), and the set that made one
// remembers it, so whichever goes first, the device's copy is freed exactly once and never after its
// device: a texture destroyed while its canvas lives frees its copies there and then; a canvas that goes
// first clears its set (DeviceTextures::clear, also done by the set's destructor) while its device still
// lives, which takes its copies away from every texture. One texture may carry copies of several canvases
// (a window and an off-screen screenshot); each set finds only its own, so a canvas gets back exactly the
// kind it made. Everything here runs on the thread that draws.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <unordered_set>

namespace engine {

class DeviceTextureSet;
class Texture;

// The base of every backend's kind of device texture. Its destructor takes it out of its set; the derived
// destructor frees the device's objects.
class DeviceTexture {
  public:
    DeviceTexture() = default;
    DeviceTexture(const DeviceTexture&) = delete;
    DeviceTexture& operator=(const DeviceTexture&) = delete;
    virtual ~DeviceTexture();

    // Every byte this copy holds for its picture, on the device and beside it (tinted, scaled or
    // whole-picture variants, pixels kept for redoing them), so texture memory can be told honestly.
    virtual std::size_t bytes() const = 0;

  private:
    friend class DeviceTextureSet;
    DeviceTextureSet* set_ = nullptr;
    const Texture* texture_ = nullptr;
};

// The device textures one canvas made, of any kind; DeviceTextures<T> below is what a canvas holds.
class DeviceTextureSet {
  public:
    DeviceTextureSet() = default;
    DeviceTextureSet(const DeviceTextureSet&) = delete;
    DeviceTextureSet& operator=(const DeviceTextureSet&) = delete;
    ~DeviceTextureSet();

    // Destroys every device texture of this set now, taking each from its texture.
    void clear();
    std::size_t size() const { return members_.size(); }
    // The bytes of all of them (DeviceTexture::bytes).
    std::size_t bytes() const;

  protected:
    DeviceTexture* findAny(const Texture& texture) const;
    // Hangs `device` on the texture (replacing what this set had hung there); null in, null out.
    DeviceTexture* addAny(const Texture& texture, std::unique_ptr<DeviceTexture> device);

  private:
    friend class DeviceTexture;
    std::unordered_set<DeviceTexture*> members_;
};

template <class T>
class DeviceTextures : public DeviceTextureSet {
  public:
    // This set's device texture of `texture`, or null if it has made none.
    T* find(const Texture& texture) const {
        static_assert(std::is_base_of_v<DeviceTexture, T>);
        return static_cast<T*>(findAny(texture));
    }
    // Gives `device` to the texture and returns it (null when it is null: one log line).
    T* add(const Texture& texture, std::unique_ptr<T> device) {
        static_assert(std::is_base_of_v<DeviceTexture, T>);
        return static_cast<T*>(addAny(texture, std::move(device)));
    }
};

}  // namespace engine
