/*
 * Hands the string manager a table of English display names, one for each annotation class and one
 * for custom annotations, keyed by consecutive ids.
 */
#include "pdf/interactive/GOAnnotationKindNames.h"

#include <iterator>

#include "base/io/GStringFileManager.h"

namespace {

// The ids must stay in step with kFirst, kLast and kCustom in the header: a row added at the end,
// as 1130029, needs kLast raised too. The row count is taken from the table itself.
const GStringFileManager::StringRow kRows[] = {
    {1130000, "Text"},       {1130001, "Hyperlink"},
    {1130002, "Free text"},  {1130003, "Line"},
    {1130004, "Square"},     {1130005, "Circle"},
    {1130006, "Highlight"},  {1130007, "Underline"},
    {1130008, "Squiggly"},   {1130009, "Strike out"},
    {1130010, "Stamp"},      {1130011, "Ink"},
    {1130012, "Pop-up"},     {1130013, "File attachment"},
    {1130014, "Sound"},      {1130015, "Movie"},
    {1130016, "Widget"},     {1130017, "Printer Marks"},
    {1130018, "Trapping"},   {1130019, "Custom"},
    {1130020, "Polygon"},    {1130021, "PolyLine"},
    {1130022, "Caret"},      {1130023, "Screen"},
    {1130024, "Watermark"},  {1130025, "3D"},
    {1130026, "Redaction"},  {1130027, "Projection"},
    {1130028, "Rich Media"},
};

}  // namespace

void RegisterAnnotationStrings() {
    GStringFileManager::RegisterStrings("enUS", "WinAnsiEncoding", kRows,
                                        static_cast<int32_t>(std::size(kRows)), false);
}
