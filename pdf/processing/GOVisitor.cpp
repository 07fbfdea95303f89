#include "pdf/processing/GOVisitor.h"

GOVisitor::~GOVisitor() = default;

void GOVisitor::VisitPageBegin(GOPage*) {}
void GOVisitor::VisitPageEnd(GOPage*) {}
void GOVisitor::VisitMark(GOMark*) {}
void GOVisitor::VisitUnknownObject(GOUnknownObject*) {}
GOProcessingStrategy* GOVisitor::GetProcessingStrategy() { return nullptr; }
