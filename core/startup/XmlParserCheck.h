#pragma once

// Starts the XML parser and checks the one running by xmlCheckVersion's rule
// (another major version, or an older minor one, is a mismatch) against the
// version the library is written for. xmlCheckVersion itself prints its
// finding to the host's stderr: here it goes to the host's logger, once a
// process; a check with no logger installed yet leaves it to the next one.
// Starts on several threads may check at once.
void CheckXmlParserVersion();
