// The start-up sign-in: one sign-in request (712) per eBay account that has
// a password, each with a record that the request owns and that names the
// account by its user name.
#pragma once

// Returns the number of sign-ins queued.
int QueueAccountSignIns();
