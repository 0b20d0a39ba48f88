// Word's side of a call into the add-in: through a __stdcall pointer, with the stack pointer
// checked around it. A callee of the other convention leaves the arguments on the stack; the
// thunk puts the stack back from its frame, so the mismatch is reported instead of crashing.
#include "simword.h"

// int __cdecl lq5sim_CallStdcall(FARPROC entry, int count, const long* args, long* result)
// Pushes the arguments (last first), calls, and answers how many bytes the callee removed.
__asm__(
    ".text\n"
    ".globl _lq5sim_CallStdcall\n"
    "_lq5sim_CallStdcall:\n"
    "    pushl %ebp\n"
    "    movl %esp, %ebp\n"
    "    pushl %ebx\n"
    "    pushl %esi\n"
    "    pushl %edi\n"
    "    movl 12(%ebp), %ecx\n"         // count
    "    movl 16(%ebp), %edx\n"         // args
    // Aligned to 16 bytes at the call, as a compiler's caller would be.
    "    leal 0(,%ecx,4), %eax\n"
    "    movl %esp, %ebx\n"
    "    subl %eax, %ebx\n"
    "    andl $-16, %ebx\n"
    "    addl %eax, %ebx\n"
    "    movl %ebx, %esp\n"
    "    testl %ecx, %ecx\n"
    "    jz 2f\n"
    "1:  pushl -4(%edx,%ecx,4)\n"
    "    decl %ecx\n"
    "    jnz 1b\n"
    "2:  movl %esp, %esi\n"             // the stack pointer the callee was given
    "    call *8(%ebp)\n"
    "    movl 20(%ebp), %edi\n"
    "    testl %edi, %edi\n"
    "    jz 3f\n"
    "    movl %eax, (%edi)\n"
    "3:  movl %esp, %eax\n"
    "    subl %esi, %eax\n"
    "    leal -12(%ebp), %esp\n"
    "    popl %edi\n"
    "    popl %esi\n"
    "    popl %ebx\n"
    "    popl %ebp\n"
    "    ret\n");

extern "C" int __cdecl lq5sim_CallStdcall(FARPROC entry, int count, const long* args, long* result);

namespace simword {

long Host::CallAddin(FARPROC entry, const char* name, std::initializer_list<long> args)
{
    long result = 0;
    const int count = int(args.size());
    const int removed = lq5sim_CallStdcall(entry, count, args.begin(), &result);
    if (removed != 4 * count) {
        violations.push_back(std::string("the add-in's ") + name + " removed " + std::to_string(removed) +
                             " bytes of its " + std::to_string(4 * count) +
                             " bytes of arguments from the stack: Word calls it __stdcall");
    }
    return result;
}

bool AddinLibrary::Load(const std::string& path)
{
    Unload();
    m_module = LoadLibraryA(path.c_str());
    return m_module != nullptr;
}

void AddinLibrary::Unload()
{
    if (!m_module)
        return;
    Run("wdAutoRemove");
    FreeLibrary(m_module);
    m_module = nullptr;
}

short AddinLibrary::Open(short documentId)
{
    FARPROC entry = m_module ? GetProcAddress(m_module, "wdAutoOpen") : nullptr;
    if (!entry)
        return 0;
    return short(Host::Get().CallAddin(entry, "wdAutoOpen", {long(documentId)}));
}

bool AddinLibrary::Run(const char* command)
{
    FARPROC entry = m_module ? GetProcAddress(m_module, command) : nullptr;
    if (!entry)
        return false;
    Host::Get().CallAddin(entry, command, {});
    return true;
}

}  // namespace simword
