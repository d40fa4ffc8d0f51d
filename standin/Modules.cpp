// Every module of the stand-in, installed into a new server. A module keeps its actions
// and pages in a file of its own and is added here.

#include "standin/StandinServer.h"

namespace qy::standin {

void installModules(StandinServer& server) {
    installSitePages(server);
    installCommon(server);
    installBus(server);
    installImages(server);
}

}  // namespace qy::standin
