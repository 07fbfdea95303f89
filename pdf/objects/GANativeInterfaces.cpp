#include "pdf/objects/GANativeInterfaces.h"

GANativeCipher::~GANativeCipher() = default;
GANativeObjectStore::~GANativeObjectStore() = default;
GANativeDocument::~GANativeDocument() = default;
