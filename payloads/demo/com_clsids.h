#pragma once
// The four demo COM components of the program archive and the class each one
// registers. com_server.cpp is built once per row (DEMO_COM_INDEX picks the
// row); end-to-end tests read the same table to find the registry keys that
// regsvr32 writes (HKCR\CLSID\{clsid}\InprocServer32).

struct DemoComServer {
  const char* file_name;  // name at the root of the program archive
  const char* clsid;      // registry form, braces included
};

inline constexpr DemoComServer kDemoComServers[4] = {
    {"barcodex.ocx", "{2F0C9F06-B99C-4402-8A73-C1F00CC44DBF}"},
    {"BarCode.dll", "{A2C4D2A7-98B5-43E1-851B-C82B8F675B87}"},
    {"gregn50.dll", "{0BBC2929-9791-49B8-A7DE-EDD99F14BBFD}"},
    {"ReportX.ocx", "{91F1988A-4B33-4111-A892-65B95041E523}"},
};
