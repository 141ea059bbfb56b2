#include "platform/core/canvas.h"

#include "platform/core/log.h"

namespace engine {

bool isDrawableBatch(const Vertex* vertices, int vertexCount, const int* indices, int indexCount) {
    if (!vertices || vertexCount <= 0) return false;
    if (!indices) return vertexCount % 3 == 0;
    if (indexCount <= 0 || indexCount % 3 != 0) return false;
    for (int i = 0; i < indexCount; ++i) {
        if (indices[i] < 0 || indices[i] >= vertexCount) {
            log::warn("triangle batch refers to vertex %d of %d; not drawn", indices[i], vertexCount);
            return false;
        }
    }
    return true;
}

}  // namespace engine
