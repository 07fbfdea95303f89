#include "pdf/resources/GOImageFilter.h"

GOImageFilter::~GOImageFilter() = default;
