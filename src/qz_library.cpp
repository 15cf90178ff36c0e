// Anchor of the application library; the subsystem folders add their sources.
namespace qz {
int LibraryAnchor() { return 0; }
}  // namespace qz
