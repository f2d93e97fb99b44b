#pragma once

namespace meridock {

class Programs;

// The backgrounds of the browse list "XNAME", the two client forms "INDIV"
// and "COMPANY" and the tag list "TAGGED", painted by the system where those
// screen programs are run.
void registerClientScreens(Programs& programs);

}  // namespace meridock
