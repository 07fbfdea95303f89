#include "pdf/filters/GJPXImageInfo.h"

int64_t GJPXImageInfo::GetRowBytes() const {
    return (static_cast<int64_t>(components) * width * bitDepth + 7) / 8;
}
