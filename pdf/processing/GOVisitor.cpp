#include "pdf/processing/GOVisitor.h"

GOVisitor::~GOVisitor() = default;

void GOVisitor::VisitPageBegin(GOPage*) {}
void GOVisitor::VisitPageEnd(GOPage*) {}
void GOVisitor::VisitMark(GOMark*) {}
void GOVisitor::VisitUnknownObject(GOUnknownObject*) {}
void GOVisitor::VisitSubPath(GOSubPath*) {}
void GOVisitor::VisitPath(GOPath*) {}
void GOVisitor::VisitClipPath(GOClipPath*) {}
void GOVisitor::VisitClipText(GOClipText*) {}
void GOVisitor::VisitClippingGroupBegin(GOClippingGroup*) {}
void GOVisitor::VisitClippingGroupEnd(GOClippingGroup*) {}
void GOVisitor::VisitSoftMaskContentBegin(GOSoftMaskContent*) {}
void GOVisitor::VisitSoftMaskContentEnd(GOSoftMaskContent*) {}
void GOVisitor::VisitForm(GOForm*) {}
GOProcessingStrategy* GOVisitor::GetProcessingStrategy() { return nullptr; }
