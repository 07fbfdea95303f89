#pragma once

#include <memory>

#include "../flow/FlowTestSupport.h"
#include "core/jobs/IJT.h"
#include "core/xml/SDocument.h"

namespace tickettest {

// A new empty ticket, with the reports of its making taken.
inline std::unique_ptr<MXCore::IJT> Ticket() {
    std::unique_ptr<MXCore::IJT> ticket(MXCore::IJT::createEmptyIJT());
    flowtest::Messages();
    return ticket;
}

// A new ticket without the named section.
inline std::unique_ptr<MXCore::IJT> WithoutSection(const char* name) {
    std::unique_ptr<MXCore::IJT> ticket = Ticket();
    SElement root = ticket->document().documentElement();
    SNode section = root.firstChildElement(name);
    root.removeAndDeleteChild(section);
    return ticket;
}

}  // namespace tickettest
