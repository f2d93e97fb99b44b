#pragma once
#include <string_view>

namespace meridock {

class Programs;
struct Services;

// The backgrounds of the browse list "XNAME", the two client forms "INDIV"
// and "COMPANY" and the tag list "TAGGED", painted by the system where those
// screen programs are run.
void registerClientScreens(Programs& programs);

// Runs a screen program by command line; its result is not looked at.
void runScreenProgram(Services& services, std::string_view name);

}  // namespace meridock
