// Anchor so that the kernel library always has a translation unit.
namespace kernel {
int KernelAnchor() { return 0; }
}  // namespace kernel
