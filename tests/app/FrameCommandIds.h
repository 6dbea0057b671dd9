// The main frame's command numbers the frame tests drive, each under one
// name, with the menu text it stands for. Numbers the program already names
// in a header of its own come from that header.
#pragma once

#include "app/CommandStates.h"        // ID_STORAGE_RULE
#include "app/QV7411N_NewFrameApp.h"  // ID_FILE_NEW_PROJECT, ID_FILE_OPEN_PROJECT
#include "project/OpenViewCounters.h" // ID_NEW_HISTORY_WINDOW .. ID_NEW_BAR_WINDOW
#include "project/ProjectDocument.h"  // ID_DATA_FIRST, ID_DATA_NEXT_BATCH

// 文件
constexpr int ID_CONTINUE_TEST = 32829;      // 继续测试
constexpr int ID_FILE_PRINT = 57607;         // 打印(&P)...
constexpr int ID_FILE_PRINT_PREVIEW = 57609; // 打印预览(&V)

// 查看
constexpr int ID_SAMPLE_PARAM_PANE = 32776;    // 采样参数栏(&S)
constexpr int ID_TABLE_PAGING_BY_CASE = 32886; // 表格数据分页(&D)
constexpr int ID_TABLE_PAGING_BY_IP = 32931;   // 表格数据IP分页(&N)
constexpr int ID_SHOW_MODULE_INFO = 32901;     // 模块信息

// 控制: the case and balance
constexpr int ID_DETECT_CASE = 32794;      // 检测机箱(&D)
constexpr int ID_BALANCE = 32792;          // 平衡测点(&B)
constexpr int ID_EXPORT_ZEROS = 32841;     // 导出平衡结果(&E)
constexpr int ID_IMPORT_ZEROS = 32842;     // 引入平衡结果
constexpr int ID_GND_BALANCE = 32949;      // GND平衡
constexpr int ID_IMPORT_GND_ZEROS = 32950; // 引入GND平衡结果

// 控制: sampling
constexpr int ID_START_SAMPLE = 32788;          // 启动采样(S)
constexpr int ID_PAUSE_SAMPLE = 32789;          // 暂停采样(&P)
constexpr int ID_STOP_SAMPLE = 32791;           // 停止采样(T)
constexpr int ID_ADD_SAMPLE_MARK = 32920;       // 添加采样标记
constexpr int ID_SAVE_REALTIME_DATA = 32866;    // 实时数据存盘
constexpr int ID_NO_SAVE_REALTIME_DATA = 32868; // 实时数据不存盘
constexpr int ID_LEAD_RESISTANCE_TEST = 32905;  // 导线电阻测试
constexpr int ID_SHOW_LEAD_RESISTANCE = 32915;  // 电阻测量显示窗
constexpr int ID_START_KELVANE = 32948;         // Kelvane(&Y)

// 设置
constexpr int ID_PORT_SETTING = 32862;       // 端口设置(&I)
constexpr int ID_CONTROLLER_MAPPING = 32929; // 控制器映射
constexpr int ID_NETWORK_SETTING = 32896;    // 网络参数
constexpr int ID_TOGGLE_SPECTRUM = 32945;    // 频谱分析
constexpr int ID_COEFFICIENT_DIALOG = 32903; // 修正系数设置

// 窗口: the child windows
constexpr int ID_CLOSE_CHILD_WINDOW = 32912;        // 关闭
constexpr int ID_CLOSE_ALL_CHILD_WINDOWS = 32913;   // 全部关闭
constexpr int ID_CLOSE_OTHER_CHILD_WINDOWS = 32914; // 除此窗口外全部关闭

// Commands the frame runs that no menu item shows.
constexpr int ID_MODULE_GROUP = 32895;          // 模块分组配置
constexpr int ID_ZERO_SETTING = 32882;          // 设置零点值(&Z)
constexpr int ID_SAMPLE_EVENT_SETTINGS = 32843; // the sampling-event settings
constexpr int ID_MECHANICAL_TEST = 32870;       // the mechanical-property test
