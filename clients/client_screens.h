#pragma once

namespace meridock {

class Programs;

// The form and tag list backgrounds "INDIV", "COMPANY" and "TAGGED", painted
// by the system where those screen programs are run.
void registerClientScreens(Programs& programs);

}  // namespace meridock
