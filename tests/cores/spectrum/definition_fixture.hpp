#pragma once
#include "support/shipped_definition.hpp"

namespace plena::cores::spectrum::test {

using plena::test::shipped_definition;

}  // namespace plena::cores::spectrum::test
