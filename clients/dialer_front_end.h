#pragma once

namespace meridock {

struct MainState;
struct ClientRecord;

// F5 on the client form (changing mode): chooses the number and the port and
// runs the dialer. The caller shows the form again afterwards.
void dialClient(MainState& state, const ClientRecord& client);

}  // namespace meridock
