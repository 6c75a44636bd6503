#pragma once

// A component with no service and no references.
class Plain {};
