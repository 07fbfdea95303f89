#include "pdf/content/GOPathNode.h"

GOPathNode::~GOPathNode() = default;
