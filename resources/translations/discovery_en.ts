<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>NSearchDevice</name>
    <message>
        <source>通信正常</source>
        <translation>Communication is Normal</translation>
    </message>
    <message>
        <source>无法识别该串口</source>
        <translation>The serial port could not be recognized</translation>
    </message>
    <message>
        <source>无法打开该串口</source>
        <translation>Unable to open the serial port</translation>
    </message>
    <message>
        <source>串口等待超时</source>
        <translation>Serial port wait timeout</translation>
    </message>
    <message>
        <source>读取数据失败</source>
        <translation>Fail to read Data</translation>
    </message>
    <message>
        <source>设备响应超时</source>
        <translation>Device Response Timeout</translation>
    </message>
</context>
<context>
    <name>NDeviceMsg</name>
    <message>
        <source>未找到设备。请检查设备已开机、USB 线已连接到本机，并点击“查看串口”确认设备的串口已列出；串口未列出时，请按“USB串口驱动规则”安装规则后重新插入设备。</source>
        <translation>No device found. Check that the device is switched on and its USB cable is connected to this computer, then click "Serial Ports" to see that its serial port is listed; if it is not, install the rule under "USB Serial Driver Rule" and plug the device in again.</translation>
    </message>
    <message>
        <source>正在查找设备…</source>
        <translation>Searching for devices…</translation>
    </message>
    <message>
        <source>设备</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>序列号</source>
        <translation>Serial No.</translation>
    </message>
    <message>
        <source>出厂日期</source>
        <translation>Pro Date</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>操作</source>
        <translation>Operation</translation>
    </message>
    <message>
        <source>USB串口驱动规则</source>
        <translation>USB Serial Driver Rule</translation>
    </message>
    <message>
        <source>查看串口</source>
        <translation>Serial Ports</translation>
    </message>
    <message>
        <source>添加新设备</source>
        <translation>Add New Device</translation>
    </message>
    <message>
        <source>串口与驱动</source>
        <translation>Serial Ports and Driver</translation>
    </message>
</context>
<context>
    <name>NAddDevicePage</name>
    <message>
        <source>设备名称：</source>
        <translation>Device Name:</translation>
    </message>
    <message>
        <source>序列号：</source>
        <translation>Serial No.:</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Addition</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>串口：</source>
        <translation>Serial Port:</translation>
    </message>
    <message>
        <source>序列号不能为空</source>
        <translation>Serial Number cannot be empty</translation>
    </message>
    <message>
        <source>序列号已存在</source>
        <translation>Serial number already exist</translation>
    </message>
    <message>
        <source>设备添加成功</source>
        <translation>The device has been added</translation>
    </message>
</context>
<context>
    <name>NItemDeviceInfo</name>
    <message>
        <source>添加设备</source>
        <translation>Add Device</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>移除设备</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>未知</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>删除设备</source>
        <translation>Delete Device</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
</context>
<context>
    <name>NSerialPortsPage</name>
    <message>
        <source>串口列表</source>
        <translation>Serial Ports</translation>
    </message>
    <message>
        <source>驱动规则</source>
        <translation>Driver Rule</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>串口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>位置</source>
        <translation>Location</translation>
    </message>
    <message>
        <source>厂商ID</source>
        <translation>Vendor ID</translation>
    </message>
    <message>
        <source>产品ID</source>
        <translation>Product ID</translation>
    </message>
    <message>
        <source>描述</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>制造商</source>
        <translation>Manufacturer</translation>
    </message>
    <message>
        <source>设备</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>听力计</source>
        <translation>Audiometer</translation>
    </message>
    <message>
        <source>耳声发射筛查仪</source>
        <translation>OAE Screener</translation>
    </message>
    <message>
        <source>以管理员身份将以下规则保存为 %1，执行 udevadm control --reload-rules 后重新插入设备。规则使设备由 USB 串口驱动接管，并允许 dialout 组的用户读写其串口。</source>
        <translation>As an administrator, save the rule below as %1, run udevadm control --reload-rules and plug the device in again. The rule lets the USB serial driver take the devices and lets users of the group dialout read and write their serial ports.</translation>
    </message>
</context>
</TS>
