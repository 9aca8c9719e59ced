<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>它是符号链接，未作任何修改</source>
        <translation>it is a symbolic link; nothing has been changed</translation>
    </message>
    <message>
        <source>它不是普通文件</source>
        <translation>it is not a regular file</translation>
    </message>
    <message>
        <source>数据文件夹 %1 不是文件夹</source>
        <translation>the data folder %1 is not a folder</translation>
    </message>
    <message>
        <source>无法创建数据文件夹 %1</source>
        <translation>the data folder %1 cannot be created</translation>
    </message>
    <message>
        <source>无法检查本软件是否已在运行（%1）：%2</source>
        <translation>Could not check whether the software is already running (%1): %2</translation>
    </message>
    <message>
        <source>没有只属于当前用户的临时文件夹</source>
        <translation>there is no temporary folder of the current user's only</translation>
    </message>
    <message>
        <source>system.ini 中的数据库密码（[Database] Password）为空。本软件只使用加密的数据库：请填写密码，或删除该项以使用默认密码。</source>
        <translation>The database password in system.ini ([Database] Password) is empty. This software only uses an encrypted database: enter a password, or delete the entry to use the default password.</translation>
    </message>
    <message>
        <source>无法打开数据库文件 %1：%2</source>
        <translation>Cannot open the database file %1: %2</translation>
    </message>
    <message>
        <source>软件打开错误</source>
        <translation>Software opening error</translation>
    </message>
    <message>
        <source>软件运行中，再次打开前请先关闭。</source>
        <translation>During the software operation, please close it before opening it again.</translation>
    </message>
    <message>
        <source>TonvelaSetup.exe安装程序正在运行，请关闭后再打开本软件。</source>
        <translation>TonvelaSetup.exe installer is running, please close it before opening the software.</translation>
    </message>
    <message>
        <source>系统设置</source>
        <translation>System setup</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>无法读取数据库文件 %1：文件已损坏、不是本软件的数据库，或数据库密码不正确。文件未作任何修改。</source>
        <translation>Cannot read the database file %1: it is damaged, it is not a database of this software, or the database password is wrong. The file has not been changed.</translation>
    </message>
    <message>
        <source>设置文件</source>
        <translation>Settings files</translation>
    </message>
</context>
<context>
    <name>NMainDialog</name>
    <message>
        <source>通维乐医疗设备管理系统-OAE耳声发射</source>
        <translation>Equipment Management System-OAE screener</translation>
    </message>
    <message>
        <source>打印进度：</source>
        <translation>Printing Progress:</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>批量操作与统计</source>
        <translation>Batch Operation and Statistics</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>设备使用</source>
        <translation>Device Use</translation>
    </message>
    <message>
        <source>受试者管理</source>
        <translation>Subject Management</translation>
    </message>
    <message>
        <source>配置管理</source>
        <translation>Configuration Management</translation>
    </message>
    <message>
        <source>切换用户</source>
        <translation>Switch User</translation>
    </message>
    <message>
        <source>选择设备</source>
        <translation>Choice Device</translation>
    </message>
    <message>
        <source>数据库</source>
        <translation>Database</translation>
    </message>
    <message>
        <source>已上传(0)</source>
        <translation>Uploaded(0)</translation>
    </message>
    <message>
        <source>通维乐医疗设备管理系统 - </source>
        <translation>Equipment Management System - </translation>
    </message>
    <message>
        <source>修改密码</source>
        <translation>Change Password</translation>
    </message>
    <message>
        <source>修改签名</source>
        <translation>Modify Signature</translation>
    </message>
    <message>
        <source>设备选择</source>
        <translation>Device Select</translation>
    </message>
    <message>
        <source>上传任务</source>
        <translation>Upload Task</translation>
    </message>
    <message>
        <source>帮助文档</source>
        <translation>Readme</translation>
    </message>
    <message>
        <source>修改电子签名</source>
        <translation>Modify E-signature</translation>
    </message>
    <message>
        <source>未连接设备</source>
        <translation>Unconnected device</translation>
    </message>
    <message>
        <source>已上传</source>
        <translation>Uploaded</translation>
    </message>
</context>
<context>
    <name>NUsingHelpPage</name>
    <message>
        <source>使用手册已导出到 %1。</source>
        <translation>The manual was exported to %1.</translation>
    </message>
    <message>
        <source>无法导出使用手册到 %1：%2</source>
        <translation>The manual could not be exported to %1: %2</translation>
    </message>
    <message>
        <source>索引</source>
        <translation>Indexes</translation>
    </message>
    <message>
        <source>内容</source>
        <translation>Content</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>使用手册</source>
        <translation>Instruction Manual</translation>
    </message>
    <message>
        <source>参考标准</source>
        <translation>Reference standard</translation>
    </message>
    <message>
        <source>PTA计算及评级</source>
        <translation>Calculation and Grading</translation>
    </message>
    <message>
        <source>掩蔽提醒</source>
        <translation>Masking Remind</translation>
    </message>
    <message>
        <source>职业性噪声聋诊断</source>
        <translation>Occupational Noise-induced Deafness Diagnosis</translation>
    </message>
    <message>
        <source>导出使用手册</source>
        <translation>Export Manual</translation>
    </message>
    <message>
        <source>PDF (*.pdf)</source>
        <translation>PDF (*.pdf)</translation>
    </message>
</context>
</TS>
