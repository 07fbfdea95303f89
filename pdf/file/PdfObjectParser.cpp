#include "pdf/file/PdfObjectParser.h"

PdfObjectParser::PdfObjectParser() = default;

PdfObjectParser::~PdfObjectParser() = default;
