#include "system/ServiceOptions.h"

ServiceOptions& GetServiceOptions() {
  static ServiceOptions options;
  return options;
}
