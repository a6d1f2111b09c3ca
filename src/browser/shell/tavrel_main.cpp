// The browser program: starts the runtime, builds the process start record
// from argv and the environment, takes the resolver configuration from
// --dns= or the system, and hands the process to run2, whose result is the
// exit code.
#include <cstring>

#include "browser/app/arg_block.h"
#include "browser/app/options.h"
#include "browser/shell/shell.h"
#include "lib/gc/heap.h"
#include "lib/gc/rt.h"
#include "net/dns/dnsconf.h"
#include "windows/dns/dnswin.h"

int main(int argc, char** argv, char** envp) {
  rt::gc_init();
  rt::ArgBlock* args = rt::arg_block_new(argc, argv, envp);
  if (args == nullptr) return 99;
  // Name servers: --dns=, else TAVREL_DNS, else the system's adapters and
  // network parameters. The HTTP client takes them only when its own
  // resolv.conf reading found none.
  static dnsconf::DnsConf dns;
  dnsconf::conf_new(dns);
  uint64_t ns = 0;
  rt::RtBuf v{};
  if (tavrel_app::flag(args, "--dns=", 6, &v)) ns = dnswin::win_dns_hand(dns, v.data, v.len);
  rt::buf_free(&v);
  if (ns == 0) ns = dnswin::win_dns_conf(dns);
  int64_t code = tavrel_app::run2(args, &dns, ns);
  rt::arg_block_free(args);
  return static_cast<int>(code);
}
