#include "model/ServiceOptions.h"

ServiceOptions& GetServiceOptions() {
  static ServiceOptions options;
  return options;
}
