#include "services/base/office_permissions.h"

#include <sys/stat.h>

namespace meridock {

void shareNewFilesWithTheGroupOnly() { ::umask(S_IRWXO); }

}  // namespace meridock
