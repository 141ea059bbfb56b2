// Sprite: a node that shows one texture. Its content size is the texture's size in points; replacing
// the texture (by file name, through the texture cache) updates the content size, so bounding boxes
// and hit tests follow the new picture.
#pragma once

#include <string>

#include "platform/core/node.h"
#include "platform/core/texture.h"

namespace engine {

class Sprite : public Node {
  public:
    // Never null: a missing picture gives the cache's placeholder and one log line.
    static Ptr<Sprite> create(const std::string& file);
    static Ptr<Sprite> createWithTexture(Ptr<Texture> texture);

    void setTexture(const std::string& file);
    void setTexture(Ptr<Texture> texture);
    Texture* texture() const { return texture_.get(); }
    // File name of the current texture ("" for none).
    const std::string& textureName() const;

    void setColor(Color3 c) { color_ = c; }
    Color3 color() const { return color_; }

    void draw(Canvas& canvas, const Affine& toWorld) const override;
    const char* typeName() const override { return "sprite"; }

  private:
    Ptr<Texture> texture_;
    Color3 color_;
};

}  // namespace engine
