// The answer of a worker operation whose exchange is not part of this build
// yet: the request ends with this code and nothing is sent.
#pragma once

constexpr int kOperationNotBuilt = 201;
